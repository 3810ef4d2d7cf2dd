/* Preloaded by scripts/asan: modules stay mapped until the process ends, so LeakSanitizer's report at
   exit can name the functions of a module that a host has already closed. */
int dlclose(void* handle)
{
    (void) handle;
    return 0;
}
