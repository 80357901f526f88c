/*
 * Holds one record and a single persist function that serves reading and writing alike, as the
 * archive passed in decides the direction; two helpers run it through a JsonReader or a JsonWriter
 * on text in memory.
 */
#pragma once
// A record with one member of every leaf kind the archive knows, for the archive tests.
#include <cstring>
#include <string>

#include "persist/archive/Archive.h"
#include "persist/archive/JsonReader.h"
#include "persist/archive/JsonWriter.h"

// The numeric defaults differ from zero and from each other, so a member left alone can be told
// from one that was cleared.
struct AllKinds {
    std::string s = "keep";
    char buffer[6] = "keep";
    double d = 1.5;
    float f = 2.5f;
    unsigned int u = 11;
    int i = 12;
    unsigned long ul = 13;
    long l = 14;
    unsigned short us = 15;
    short sh = 16;
    unsigned char uc = 17;
    char c = 18;
    signed char sc = 19;
    bool b = false;
};

inline void PersistAllKinds(Daziv::Archive& ar, AllKinds& r)
{
    ar.BeginObject("rec", false);
    ar.Value("s", r.s);
    ar.Value("buffer", r.buffer, sizeof r.buffer);
    ar.Value("d", r.d);
    ar.Value("f", r.f);
    ar.Value("u", r.u);
    ar.Value("i", r.i);
    ar.Value("ul", r.ul);
    ar.Value("l", r.l);
    ar.Value("us", r.us);
    ar.Value("sh", r.sh);
    ar.Value("uc", r.uc);
    ar.Value("c", r.c);
    ar.Value("sc", r.sc);
    ar.Value("b", r.b);
    ar.EndObject(&r);
}

inline bool ReadAllKinds(std::string_view text, AllKinds& r)
{
    Daziv::JsonReader reader;
    return reader.Load(text, [&r](Daziv::Archive& ar) { PersistAllKinds(ar, r); });
}

// Takes the record by value: persisting needs a non-const reference, and this way callers can pass
// a const record.
inline std::string WriteAllKinds(AllKinds r, bool pretty = true)
{
    Daziv::JsonWriter writer;
    writer.m_bPretty = pretty;
    return writer.Store([&r](Daziv::Archive& ar) { PersistAllKinds(ar, r); });
}
