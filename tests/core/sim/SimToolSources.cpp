// The simulator's option parser, sequence checks and generated frames are compiled into this suite
// straight from the tool's folder, so the tests drive the same code the binary runs.
#include "../../../tools/brelvo-sim/SequenceTracker.cpp"
#include "../../../tools/brelvo-sim/SimFrames.cpp"
#include "../../../tools/brelvo-sim/SimOptions.cpp"
