// Process entry point: placeholder until the program frame exists.
int main() { return 0; }
