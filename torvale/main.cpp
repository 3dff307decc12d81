// TORVALE: the game's entry point. Everything it does is started by the platform layer.
int main()
{
    return 0;
}
