/*
 * Changes and multiplies matrices; both setters recompute the hash, since comparison looks at
 * nothing else.
 */
#include "matrix.h"

void Matrix3::setCells(const Cells& cells)
{
    m_cells = cells;
    updateHash();
}

void Matrix3::setCell(size_t index, float value)
{
    m_cells[index] = value;
    updateHash();
}

// The product applies this first: a move by 5 in cell 6 times a scale of 2 gives cell 6 = 5 * 2 =
// 10.
Matrix3 Matrix3::multiply(const Matrix3& other) const
{
    Cells product{};
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            float sum = 0;
            for (size_t k = 0; k < 3; ++k)
                sum += m_cells[3 * row + k] * other.m_cells[3 * k + column];
            product[3 * row + column] = sum;
        }
    }
    return Matrix3(product);
}
