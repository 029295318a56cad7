// lnroll: the bowling door.  One process per node, started by the BBS.
int main() { return 0; }
