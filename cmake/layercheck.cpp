// Entry of the layer checks: a library linked whole with only the layers
// below it must leave no symbol undefined. Never run.
int main() { return 0; }
