#pragma once
// A logger takes short messages on the caller's thread, queues them, and writes them from a worker
// thread of its own to dated, size-limited files. Display in a list is optional (ILogDisplay).
#include <string>

// Where shown log items go when display is on. The GUI may implement it with a list widget; the core
// knows no widgets. Called on the logger's worker thread.
class ILogDisplay {
public:
    virtual ~ILogDisplay() = default;
    virtual void Prepare() = 0;  // called once by Start
    virtual void ShowItem(const std::string& time, int level, const std::string& levelName,
                          const std::string& categoryName, const std::string& text) = 0;
};

class ILogger {
public:
    virtual ~ILogger() = default;
    // name and folder are UTF-8; nullptr means "none" (folder none gives "./Tarquil_log").
    virtual void Start(ILogDisplay* list, int unnamed, const char* name, const char* folder) = 0;
    virtual void Stop() = 0;
    virtual void EnableDisplay() = 0;
    virtual void DisableDisplay() = 0;
    virtual void Log(int category, int level, const char* format, ...)
        __attribute__((format(printf, 4, 5))) = 0;
    virtual void SetFilter(int categoryMask, int levelMask) = 0;
    virtual int IsDisplayEnabled() const = 0;
};
