// Returns the constant 2, using no input or shared state.
int Replay() { return 2; }
