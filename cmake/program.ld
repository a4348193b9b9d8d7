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
  .data BLOCK(__section_alignment__) :
  {
    *(.data) *(.data2) *(SORT(.data$*)) *(.data.*)
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss) *(SORT(.bss$*)) *(.bss.*) *(COMMON)
  }
  /* The import directory: one descriptor per DLL, ended by an empty one, then the name tables, the
     address table the loader fills, the hints and names, and the DLL names. */
  .idata BLOCK(__section_alignment__) :
  {
    KEEP(SORT(*)(.idata$2))
    KEEP(SORT(*)(.idata$3))
    LONG(0) LONG(0) LONG(0) LONG(0) LONG(0)
    KEEP(SORT(*)(.idata$4))
    KEEP(SORT(*)(.idata$5))
    KEEP(SORT(*)(.idata$6))
    KEEP(SORT(*)(.idata$7))
  }
  /DISCARD/ :
  {
    *(.drectve) *(.note.GNU-stack) *(.gnu.lto_*) *(.eh_frame*) *(.debug*) *(.zdebug*)
  }
}
