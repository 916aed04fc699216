// main.cpp -- placeholder until the real host is built.
int main() { return 0; }
