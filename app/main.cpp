// Zandrel entry point. The application shell takes over here once it exists.
#include <cstdio>

int main()
{
    std::printf(
        "[INFO] Zandrel: the application shell is not built yet; run scripts/test for the test suite.\n");
    return 0;
}
