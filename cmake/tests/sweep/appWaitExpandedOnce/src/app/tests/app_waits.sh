#!/bin/sh
start_program
wait_until 30 test -n "$(ls "$home/out")" || fail "nothing was written"
