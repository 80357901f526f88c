#pragma once
// The numbered-frame pattern lives in the core library, shared with the test engine and the runner.
#include "verify/FramePattern.h"
