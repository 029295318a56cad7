// Returns the constant 1, using no input or shared state.
int Lane() { return 1; }
