// What the shared library exports: the public interface marked with
// KESMIR_EXPORT, and nothing else (the library is built with hidden
// visibility by default).
#pragma once

#define KESMIR_EXPORT __attribute__((visibility("default")))
