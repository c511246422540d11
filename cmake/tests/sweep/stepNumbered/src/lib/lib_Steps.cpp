void processBlock()
{
    prepare();

    // 5. Which inputs carry control media.
    route();
}
