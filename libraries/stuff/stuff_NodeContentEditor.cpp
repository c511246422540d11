#include <stuff/stuff_NodeContentEditor.h>

namespace stuff
{
NodeContentEditor::NodeContentEditor() { addPort (&nodeInput); }

NodeContentEditor::~NodeContentEditor() { removePort (&nodeInput); }
}
