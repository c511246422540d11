void process()
{
    // 7: gain
    applyGain();
}
