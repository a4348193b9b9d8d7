/* Sections of the 32-bit Windows program. Read-only data goes into the code section: each file
   section is padded to 512 bytes, so one section for both wastes less than two. The program has no
   C runtime start-up, hence no constructor lists, thread-local data or runtime relocations. */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text) *(SORT(.text$*)) *(.text.*)
    *(.rdata) *(SORT(.rdata$*)) *(.rdata.*)
  }
  /* The program's few words of data, then the import directory: one descriptor per DLL, ended by
     an empty one, the name tables, the address table the loader fills, the hints and names, and
     the DLL names. One section for both: each file section is padded to 512 bytes. The linker
     finds the directory and the address table through the symbols named after their parts, which
     hold addresses relative to the image base. */
  .data BLOCK(__section_alignment__) :
  {
    *(.data) *(.data2) *(SORT(.data$*)) *(.data.*)
    ".idata$2" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$2))
    KEEP(SORT(*)(.idata$3))
    LONG(0) LONG(0) LONG(0) LONG(0) LONG(0)
    ".idata$4" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$4))
    ".idata$5" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$5))
    ".idata$6" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$6))
    KEEP(SORT(*)(.idata$7))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss) *(SORT(.bss$*)) *(.bss.*) *(COMMON)
  }
  /DISCARD/ :
  {
    *(.drectve) *(.note.GNU-stack) *(.gnu.lto_*) *(.eh_frame*) *(.debug*) *(.zdebug*)
  }
}
