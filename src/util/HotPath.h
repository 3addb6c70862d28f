#pragma once

// Marks a function that every `tessaron-cli build` runs. The compiler gathers such functions in
// one part of the executable (.text.hot, beside main), so that a build runs code from a few of
// its pages instead of pages all over its megabyte: the first touch of each costs the process a
// page fault, with the pages around it mapped as well, and this was a third of what a build
// costs beyond parsing its documents and writing its files.
#define TESSARON_HOT [[gnu::hot]]
