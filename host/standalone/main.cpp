// Entry point of the standalone server (placeholder until the host lands).
int main() { return 0; }
