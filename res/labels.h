// The texts and geometry in which the two builds differ; TAPWELL_MSG_LABELS picks tapwell-msg's.
#pragma once

struct LabelSet {
    const wchar_t* speedNames[3];
    int footerY;
    int footerHeight;
};

#ifdef TAPWELL_MSG_LABELS
static const LabelSet Labels = {
    {L"Low   (1mess/s)", L"Medium   (5mess/s)", L"High   (20mess/s)"}, 415, 25};
#else
static const LabelSet Labels = {
    {L"Low    (1/s)", L"Medium (5/s)", L"High   (20/s)"}, 410, 20};
#endif
