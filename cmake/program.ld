/* Sections of the 32-bit Windows program. Read-only data and the import directory go into the
   code section, and the program keeps no initialised writable data: each file section is padded to
   512 bytes, so the image's one section with file contents wastes less than several would. The
   program has no C runtime start-up, hence no constructor lists, thread-local data or runtime
   relocations. */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  /* Code, read-only data and the import directory: one descriptor per DLL, ended by an empty one,
     the address table, the hints and names, and the DLL names. The loader only reads the
     directory; it makes the address table writable while it fills it in, as for the read-only
     import data other linkers make, so the section stays read-only though the imports' input
     sections are writable. The name tables are left out: a descriptor whose name-table field is 0
     (the linker clears fields that refer to a discarded section) has the loader read the names
     from the address table before it overwrites them. The linker finds the directory and the
     address table through the symbols named after their parts, which hold addresses relative to
     the image base. */
  .text __image_base__ + __section_alignment__ (READONLY) :
  {
    *(.text) *(SORT(.text$*)) *(.text.*)
    *(.rdata) *(SORT(.rdata$*)) *(.rdata.*)
    ".idata$2" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$2))
    KEEP(SORT(*)(.idata$3))
    LONG(0) LONG(0) LONG(0) LONG(0) LONG(0)
    ".idata$4" = ABSOLUTE(. - __image_base__);  /* no name tables: the directory's end */
    ".idata$5" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$5))
    ".idata$6" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$6))
    KEEP(SORT(*)(.idata$7))
  }
  /* Initialised writable data: none in the program, whose image then leaves the empty section
     out; the header probe has some. */
  .data BLOCK(__section_alignment__) :
  {
    *(.data) *(.data2) *(SORT(.data$*)) *(.data.*)
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss) *(SORT(.bss$*)) *(.bss.*) *(COMMON)
  }
  /DISCARD/ :
  {
    *(.drectve) *(.idata$4) *(.note.GNU-stack) *(.gnu.lto_*) *(.eh_frame*) *(.debug*) *(.zdebug*)
  }
}
