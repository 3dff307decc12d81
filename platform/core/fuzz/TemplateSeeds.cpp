// Seeds of fuzz_template: templates of every form the engine knows.
#include "tools/fuzz/SeedFolder.h"

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    seeds.Add("styles", std::string("a<br>b<b>x<b>y</b>z</b><i>i</i><center>c</center>"));
    seeds.Add("arithmetic", std::string("<num 1+2*3><num 10.0/4><num -lnum0%3><string 1 2>"));
    seeds.Add("choices", std::string("<if([lnum0 > 3], big, small)><switch(7, a, b, c)>"));
    seeds.Add("numbers", std::string("<kilo 1234567><kilo(lnum0, \".\")>"));
    seeds.Add("escapes", std::string("x<u+41>\\<\\><!-- note --><cmt>c</cmt>"));
    seeds.Add("layout", std::string("<color=3>r</color><scale 1.5><xy(1, 2)><icon 4><player>"));
    seeds.Add("text", std::string("<head(\"war and peace\")><headall lstr1><lower ABC>"));
    return seeds.Finish();
}
