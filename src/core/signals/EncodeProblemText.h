#pragma once
// Why a value was refused, as the message editor and the send list say it.
#include <QString>

#include "signals/SignalEncoder.h"

// "大于最大值 100" and the like, with the limit in the signal's physical values and unit.
QString EncodeProblemText(EncodeProblem problem, const SignalDef& signal);
