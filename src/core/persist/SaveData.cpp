#include "persist/SaveData.h"

void InitSaveData(SaveData& record)
{
    record = SaveData{};
}
