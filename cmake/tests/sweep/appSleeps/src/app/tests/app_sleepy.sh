#!/bin/sh
start_program
sleep 2
