// Closed-form roots of polynomials up to degree 4, and the small numerics around them.
// A complex number is a pair of doubles, the real part first.
#pragma once

/// Each Factor takes coefficients from the highest power down, writes the complex roots to `roots`
/// (room for as many as the degree) and returns their number. A leading coefficient within `eps`
/// of zero lowers the degree, down to no root at all. A repeated root is written repeatedly.
int Factor(double a1, double a0, double roots[][2], double eps);
/// Two real roots come in increasing order when a2 > 0, and in decreasing order when a2 < 0.
int Factor(double a2, double a1, double a0, double roots[][2], double eps);
/// The first root of a true cubic is real.
int Factor(double a3, double a2, double a1, double a0, double roots[][2], double eps);
/// Here a leading coefficient of exactly `eps` keeps the degree.
int Factor(double a4, double a3, double a2, double a1, double a0, double roots[][2], double eps);

/// The angle of the point (x, y) in (-pi, pi]; 0 for the origin. The sign of a zero is ignored.
double ArcTan2(double y, double x);
/// The argument of z; 0 when z is zero.
double Angle(const double z[2]);

/// The principal square root. Here and below, `out` may be one of the operands.
void Sqrt(const double z[2], double out[2]);
void Add(const double a[2], const double b[2], double out[2]);
void Subtract(const double a[2], const double b[2], double out[2]);
void Multiply(const double a[2], const double b[2], double out[2]);
void Divide(const double a[2], const double b[2], double out[2]);

/// Solves the dense row-major dim x dim system eqns * solutions = values by Gauss-Jordan
/// elimination. When a column has no non-zero pivot, returns false and leaves `solutions` alone.
bool Solve(const double* eqns, const double* values, double* solutions, int dim);
