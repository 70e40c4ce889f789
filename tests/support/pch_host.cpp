// Builds the tests' shared precompiled header; runs nothing.
int main() { return 0; }
