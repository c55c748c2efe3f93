#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "layouts/remap_keys.h"
#include "model/remap_editor.h"

namespace {

// Every entry of the editor that takes a key index, called with one index.
struct IndexEntry {
    const char* Name;
    std::function<void(RemapEditor&, int)> Call;
};

const IndexEntry IndexEntries[] = {
    {"DropSource", [](RemapEditor& editor, int index) { editor.Drop(index, 0); }},
    {"DropTarget", [](RemapEditor& editor, int index) { editor.Drop(0, index); }},
    {"DropTargetFnLayer",
     [](RemapEditor& editor, int index) {
         editor.SelectFnLayer();
         editor.Drop(1, index);
     }},
    {"AfterKey", [](RemapEditor& editor, int index) { (void)editor.AfterKey(index); }},
};

class RemapEditorIndex : public testing::TestWithParam<IndexEntry> {};

TEST_P(RemapEditorIndex, OutsideTheKeysThrowsAndChangesNothing) {
    RemapEditor editor(PageRemapKeys());
    for (int index : {-1, RemapKeyCount, -1000000}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(GetParam().Call(editor, index), std::out_of_range);
    }
    EXPECT_EQ(editor.StdTable(), FactoryStdTable);
    EXPECT_EQ(editor.FnTable(), FactoryFnTable);
    // The first and last keys are inside.
    EXPECT_NO_THROW(GetParam().Call(editor, 0));
    EXPECT_NO_THROW(GetParam().Call(editor, RemapKeyCount - 1));
}

INSTANTIATE_TEST_SUITE_P(Entries, RemapEditorIndex, testing::ValuesIn(IndexEntries),
                         [](const testing::TestParamInfo<IndexEntry>& info) { return std::string(info.param.Name); });

}  // namespace
