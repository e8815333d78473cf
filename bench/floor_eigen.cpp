// The floor of the linear-systems screen with a library solver: the system
// file read with from_chars, the text of every coefficient, Eigen's
// PartialPivLU with the solution and the inverse, the text of every
// unknown. Prints the size of the texts. `floor_eigen FILE`.
#include <Eigen/Dense>

#include <cmath>
#include <cstdio>

#include "floor_io.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_eigen FILE\n");
        return 2;
    }
    const std::vector<double> numbers = floor_io::ReadNumbers(argv[1]);
    const Eigen::Index n = Eigen::Index(numbers.at(0));
    floor_io::Texts out;
    Eigen::MatrixXd a(n, n);
    Eigen::VectorXd b(n);
    const double* row = numbers.data() + 1;
    for (Eigen::Index i = 0; i < n; ++i, row += n + 1) {
        for (Eigen::Index j = 0; j <= n; ++j) out.Add(row[j]);
        for (Eigen::Index j = 0; j < n; ++j) a(i, j) = row[j];
        b(i) = row[n];
    }
    const Eigen::PartialPivLU<Eigen::MatrixXd> lu(a);
    const Eigen::VectorXd x = lu.solve(b);
    const Eigen::MatrixXd inverse = lu.inverse();
    for (Eigen::Index i = 0; i < n; ++i) out.Add(x(i));
    std::printf("%zu %d\n", out.Size(), std::isfinite(inverse.sum()) ? 1 : 0);
    return 0;
}
