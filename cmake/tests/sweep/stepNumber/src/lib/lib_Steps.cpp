void render()
{
    // 2-3.
    prepare();
}
