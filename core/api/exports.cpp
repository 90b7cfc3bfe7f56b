// Entry points that a host looks up in the core library.

// The host's check that this is the core it expects.
int Vantic_DllMain() { return 1; }
