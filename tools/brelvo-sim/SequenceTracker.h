#pragma once
// The sequence tracker lives in the core library, shared with the test engine and the runner.
#include "verify/SequenceTracker.h"
