#pragma once

// One column of a list of rows as one value: the reader gives the value all
// rows share (the column's prototype when they differ) and whether every row
// lets the column be edited; the writer puts a value into that column of every
// row that accepts it. The Info pane's value widgets hang on them.
//
// Threads: message thread (the writer writes on its asynchronous update).

#include <stuff/stuff_RowsFilter.h>

#include <lube/selections/lube_ValuePort.h>
#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_DummyPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_StringPort.h>

namespace stuff
{
class RowsColumnValueReader : public pipes::Filter
{
public:
    RowsColumnValueReader();
    juce::String getFilterName() const override { return "RowsColumnValueReader"; }
    void process() override;

    pipes::Input<RowsPort> rows { *this };
    pipes::Input<pipes::StringPort> column { *this };
    pipes::Output<lube::ValuePort> value { *this };
    pipes::Output<pipes::BoolPort> editable { *this };

    /** The value and the editable flag over the rows, as the outputs give them. */
    static std::pair<lube::Value, bool> read (const Rows* rows, lube::Id column);
};

class RowsColumnValueWriter : public pipes::Filter
{
public:
    RowsColumnValueWriter();
    juce::String getFilterName() const override { return "RowsColumnValueWriter"; }
    /** Writes only after a new value came: new rows, or switching it on,
        never write a value edited for other rows into them. */
    void process() override;
    void portChanged (pipes::ConnectionPortBase* port) override;

    pipes::Input<pipes::BoolPort> active { *this };
    pipes::Input<RowsPort> rows { *this };
    pipes::Input<pipes::StringPort> column { *this };
    pipes::Input<lube::ValuePort> value { *this };
    pipes::Output<pipes::DummyPort> written { *this };

    /** Writes the value into the column of every row that accepts it, in one
        update bracket; the number of rows written. */
    static int write (Rows& rows, lube::Id column, const lube::Value& value);

    /** The write passes done, for tests. */
    int getPasses() const noexcept { return passes; }

private:
    int passes = 0;
    bool valueCame = false;
};
}
