// zezi-installer-selftest: the installer's scripted mode alone, with no toolkit linked; the tests run it
// with payloads of their own.
#include "ScriptedInstaller.h"

int main(int argc, char** argv)
{
    return runScriptedInstaller(argc, argv);
}
