#!/bin/sh
# Waits for what it observes, with a deadline.
wait_for_window "TandroDeck" 30
