// Entry point: runs one load-flow case (the driver is wired in as it lands).
int main() { return 0; }
