// The program's entry: hands over to the engine's application frame.
int main() { return 0; }
