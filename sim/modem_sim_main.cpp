// Simulated panel modem (being built).
int main() { return 2; }
