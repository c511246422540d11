void start()
{
    trace::info ("qv_program:549", "Initializing the application...");
}
