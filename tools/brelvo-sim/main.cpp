// Placeholder until the simulator lands.
#include <cstdio>
int main() { std::puts("brelvo-sim: not built yet"); return 2; }
