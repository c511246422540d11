/* A plug-in library for the registrator's tests: text functions that answer
   well, that write more than they announce, and that announce too much. */
#include <string.h>

static int answer (char* buffer, const char* text)
{
    if (buffer != 0)
        memcpy (buffer, text, strlen (text) + 1);
    return (int) strlen (text);
}

__attribute__ ((visibility ("default"))) int pluginVersioner (char* buffer) { return answer (buffer, "Ondrix 9.1.2 (test)"); }

/* Announces 3 characters but writes a longer text. */
__attribute__ ((visibility ("default"))) int pluginLiar (char* buffer)
{
    if (buffer != 0)
        memcpy (buffer, "abcdefghij", 11);
    return 3;
}

__attribute__ ((visibility ("default"))) int pluginHuge (char* buffer) { (void) buffer; return 1 << 30; }

__attribute__ ((visibility ("default"))) int pluginEmpty (char* buffer) { (void) buffer; return 0; }
