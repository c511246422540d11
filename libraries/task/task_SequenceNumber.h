#pragma once

namespace task
{
/** The next value of a process-wide counter that starts at 1. Thread-safe. */
int nextSequenceNumber();

/** The same, written into the number. */
void nextSequenceNumber (int& number);
}
