// Seeds of fuzz_text: texts of every UTF-8 sequence length, malformed sequences and literals of
// each form the parsers accept.
#include "tools/fuzz/SeedFolder.h"

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    seeds.Add("ascii", std::string("plain text"));
    seeds.Add("utf8", std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF8\x88\x80\x80\x80\xFC\x84\x80\x80\x80\x80"));
    seeds.Add("malformed", std::string("\xC3(\xE2\x82\xF0\x9F\x98\xFF\xFE\x80"));
    seeds.Add("surrogates", std::string("\x3D\xD8\x00\xDE\x00\xD8\x41\x00\x00\xDC"));
    seeds.Add("bool", std::string("True"));
    seeds.Add("decimal", std::string("-2147483648"));
    seeds.Add("octal", std::string("-0777"));
    seeds.Add("hex", std::string("0x7FFFFFFF"));
    seeds.Add("float", std::string("-12.5e-3f"));
    seeds.Add("grouped", std::string("\x15\xCD\x5B\x07\x00\x00\x00\x00\x03,"));
    return seeds.Finish();
}
