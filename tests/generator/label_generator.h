// Label files made up on demand, the same bytes on every platform for a
// given seed: realistic ones for the benchmarks, hostile ones for the tests
// that compare the loader with a plain reading of the same file.
#ifndef XMULTILANG_LABEL_GENERATOR_H
#define XMULTILANG_LABEL_GENERATOR_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace xmltest {

// A small deterministic generator (splitmix64): unlike the standard
// distributions, it gives the same sequence with every standard library.
class CRandom {
public:
    explicit CRandom(std::uint64_t nSeed) : m_nState(nSeed) {}
    std::uint64_t next();
    // Uniform in [0, nBound); nBound > 0.
    std::size_t below(std::size_t nBound);
    // True with a chance of nPercent in 100.
    bool percent(unsigned nPercent);

private:
    std::uint64_t m_nState;
};

// A label file as translators keep them: an XML declaration, a comment, one
// label element per line, nLabels of them. Most carry one label attribute,
// "id" or one of the others, with IDs mostly ascending and an occasional
// repeat; some carry a second label attribute, a word where the number should
// be, or a note; a few carry no label attribute at all. Texts are short
// phrases in English, German, French or Japanese, a few with an entity or an
// emoji. The first label is always <Lang id="1">.
std::string realisticLabelFile(std::size_t nLabels, std::uint64_t nSeed);

// A label file built to trip a reader up, with up to nElements elements
// after the first Lang: random sets of label attributes, names in the wrong
// letter case and other names, repeated names (an XML error), values with
// blanks, signs, letters and digits beyond 32 bits, texts that are empty,
// long, invalid UTF-8, CDATA, entities, mixed content or nested elements,
// comments, other element names, and various declarations and byte-order
// marks.
std::string hostileLabelFile(CRandom& rng, std::size_t nElements);

// An attribute value of the kinds hostileLabelFile uses, as its bytes after
// parsing (no entities): for testing the reading of IDs alone.
std::string hostileIdValue(CRandom& rng);

}  // namespace xmltest

#endif
