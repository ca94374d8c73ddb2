// The per-pass state trace: a line of figures and a digest of every object on the field.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// 64-bit FNV-1a over the objects of all five lists, each walked from its head.
uint64_t StateDigest();

// The 18-field line for the end of the given pass, without a line end.
std::string TraceLine(int64_t pass);

// The objects the digest covers, one per line, in the same order with the same fields.
void DumpObjects(FILE* out);
