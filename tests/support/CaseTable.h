#pragma once

// Names the row of a case table in every failure of a loop over it:
//
//     for (const auto& c : cases)
//     {
//         TANDRO_TRACE_ROW (cases, c);
//         EXPECT_EQ (parse (c.text), c.expected);
//     }
//
// The table must be contiguous (a built-in array, std::array, std::vector or
// std::initializer_list) and the loop must bind its rows by reference.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

namespace tandro::test
{
template <class Table, class Row>
std::ptrdiff_t rowOf (const Table& table, const Row& row) noexcept
{
    return &row - &*std::begin (table);
}
}

#define TANDRO_TRACE_ROW(table, row) SCOPED_TRACE (::testing::Message() << #table << " row " << ::tandro::test::rowOf (table, row))
