# Links with LLVM's lld when the compiler can use it: it links the large test
# programs about three times faster than the default GNU linker, which is most
# of a rebuild that the compiler cache serves. Without lld the default linker
# is used; -DTANDRO_USE_LLD=OFF asks for it.
option(TANDRO_USE_LLD "Link with lld when it is available" ON)
if(TANDRO_USE_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" TANDRO_LINKER_LLD_WORKS)
  if(TANDRO_LINKER_LLD_WORKS)
    add_link_options("-fuse-ld=lld")
  endif()
endif()
