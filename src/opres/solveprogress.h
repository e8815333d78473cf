// The watch of the linear-programming screen: once a solve has run half a
// second, its pass count on row 25, brought up to date four times a second;
// Escape stops the solve. Row 25 is blank again when the watch ends.
#pragma once

class SolveProgress {
public:
    SolveProgress();
    ~SolveProgress();
    SolveProgress(const SolveProgress&) = delete;
    SolveProgress& operator=(const SolveProgress&) = delete;
    // A PassWatch: false when Escape was typed.
    bool operator()(long long passes);

private:
    double start_;
    double shown_ = -1;  // when the count was last shown; -1 while it is not
};
