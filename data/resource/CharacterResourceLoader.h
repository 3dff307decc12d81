#pragma once
// CharacterResourceLoader: a character's file plan, built by the character set-up from data-table
// rows and kept by value in the CharacterLoaderCache so later characters of the same key find it.
// The cache copies it and never looks inside. Plain value; no thread rules of its own.
struct DataRow;

struct CharacterResourceLoader {
    const DataRow* variantRow = nullptr;    // the character variant row, or none
    const DataRow* appearanceRow = nullptr; // the appearance row by pair, or none
};
