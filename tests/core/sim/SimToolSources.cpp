// The simulator's option parser is compiled into this suite straight from the tool's folder, so the
// tests drive the same code the binary runs. Its frame pattern and sequence tracker come from the
// core library, as they do for the simulator.
#include "../../../tools/brelvo-sim/SimOptions.cpp"
