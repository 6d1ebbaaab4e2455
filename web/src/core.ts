// The core compiled to WebAssembly, as the page sees it. Every answer is JSON
// text made by web/core_bindings.cpp; nothing here decides what may be stored.
import loadVeldraCore from 'veldra-core';

export interface FieldInfo {
  key: string;
  label: string;
  kind: 'number' | 'bit' | 'name' | 'chest-type';
  width: string;
  min: number | null;
  max: number | null;
  list: number | null;
  values: { value: number; label: string }[] | null;
  settable: boolean;
  place: string;  // where the field lies, as the desktop's tooltip gives it
}

export interface TableInfo {
  key: string;
  caption: string;
  count: number;
  chestTypes: string[];
  fields: FieldInfo[];
}

export type Cell = string | boolean;

export interface Refused {
  ok: false;
  reason: string;
}

export type OpenAnswer =
  | { status: 'ok'; name: string }
  | { status: 'header'; message: string }
  | { status: 'refused'; message: string };

export type StoreAnswer = { ok: true; changed: boolean; cells: Cell[] | null; name?: string } | Refused;
// A batch of cells stored as one step: the rows it changed, by entry; or the
// cells refused (then nothing was stored).
export type BatchAnswer =
  | { ok: true; changed: boolean; rows: Record<string, Cell[] | null> }
  | { ok: false; reason: string; refusals?: { index: number; key: string; reason: string }[] };
export type StepAnswer = { ok: true; changed?: boolean; message?: string } | Refused;

export interface ChangeList {
  steps: { lines: string[]; undone: boolean }[];
  canUndo: boolean;
  canRedo: boolean;
}

// Where the history stands, and its steps one by one: the page keeps each
// step as the core hands it out (its bytes are the core's, not the page's).
export interface HistoryState {
  count: number;
  applied: number;
  canUndo: boolean;
  canRedo: boolean;
}

export interface HistoryStep {
  lines: string[];
  source: string;
  time: number;
  undone: boolean;
}

export interface ImageInfo {
  name: string;
  lines: { label: string; text: string }[];
  checksumOk: boolean;
}

interface RawCore {
  describeTables(): string;
  openImage(name: string, bytes: Uint8Array): string;
  dropHeader(name: string): string;
  tableRows(key: string): string;
  filterRows(key: string, filter: string): string;
  storeValue(table: string, index: number, key: string, text: string): string;
  changeList(): string;
  undoStep(): string;
  redoStep(): string;
  imageBytes(): Uint8Array;
  makePatch(format: string, name: string): Uint8Array | string;
  applyPatchBytes(name: string, bytes: Uint8Array): string;
  imageInfo(): string;
  fixChecksum(): string;
  inputLimit(): number;
  tooLarge(name: string): string;
  // label sets and names from the image
  labelFileList(): string;
  useLabelSet(folder: string, names: string[], files: Uint8Array[]): string;
  useBuiltInLabels(): string;
  showImageNames(shown: boolean): string;
  storeValues(table: string, cells: [number, string, string][]): string;
  historyState(): string;
  historySteps(from: number, to: number): string;
  keptStep(index: number): Uint8Array;
  resumeImage(name: string, original: Uint8Array, steps: Uint8Array[], lines: string, applied: number): string;
  restoreOpened(): string;
  memoryBytes(): number;
  // compare and merge
  compareWith(name: string, bytes: Uint8Array): string;
  compareList(): string;
  takeValue(table: string, index: number, key: string): string;
  endCompare(): void;
  mergeWith(baseName: string, base: Uint8Array, theirsName: string, theirs: Uint8Array): string;
  mergeList(): string;
  settleMerge(kind: string, at: number, side: string): string;
  saveMerge(): string;
  followMerge(): string;
  endMerge(): void;
}

// The differences from the other side of a compare, grouped by table (the
// runs outside every table in a group with an empty key); only a field's
// difference can be taken.
export interface CompareItem {
  index?: number;
  key?: string;
  entry?: string;
  text: string;
  take: boolean;
}
export type CompareAnswer =
  | { ok: true; summary: string; groups: { key: string; caption: string; items: CompareItem[] }[] }
  | Refused;

// One changed field (or run of bytes no field covers) of a merge.
export interface MergeItem {
  kind: 'field' | 'bytes';
  at: number;
  entry: string;
  path: string;
  label: string;
  base: string;
  ours: string;
  theirs: string;
  result: string;
  conflict: boolean;
  open: boolean;
  line: string;
}
export type MergeAnswer =
  | {
      ok: true;
      base: string;
      theirs: string;
      changes: number;
      conflicts: number;
      open: number;
      groups: { caption: string; items: MergeItem[] }[];
    }
  | Refused;

// A label set in use: its folder's name (empty for files chosen one by one)
// and the label files it holds.
export type LabelSetAnswer = { ok: true; folder: string; files: string[] } | Refused;

export class Core {
  private constructor(private readonly raw: RawCore) {}

  static async load(): Promise<Core> {
    return new Core((await loadVeldraCore()) as RawCore);
  }

  tables(): TableInfo[] {
    return JSON.parse(this.raw.describeTables());
  }
  open(name: string, bytes: Uint8Array): OpenAnswer {
    return JSON.parse(this.raw.openImage(name, bytes));
  }
  dropHeader(name: string): { ok: true; name: string } | Refused {
    return JSON.parse(this.raw.dropHeader(name));
  }
  rows(table: string): { names: string[]; rows: (Cell[] | null)[] } {
    return JSON.parse(this.raw.tableRows(table));
  }
  filter(table: string, text: string): number[] {
    return JSON.parse(this.raw.filterRows(table, text));
  }
  store(table: string, index: number, key: string, text: string): StoreAnswer {
    return JSON.parse(this.raw.storeValue(table, index, key, text));
  }
  changes(): ChangeList {
    return JSON.parse(this.raw.changeList());
  }
  undo(): StepAnswer {
    return JSON.parse(this.raw.undoStep());
  }
  redo(): StepAnswer {
    return JSON.parse(this.raw.redoStep());
  }
  image(): Uint8Array {
    return this.raw.imageBytes();
  }
  patch(format: string, name: string): Uint8Array | Refused {
    const made = this.raw.makePatch(format, name);
    return typeof made === 'string' ? JSON.parse(made) : made;
  }
  applyPatch(name: string, bytes: Uint8Array): StepAnswer {
    return JSON.parse(this.raw.applyPatchBytes(name, bytes));
  }
  info(): ImageInfo {
    return JSON.parse(this.raw.imageInfo());
  }
  fixChecksum(): StepAnswer {
    return JSON.parse(this.raw.fixChecksum());
  }
  // Many cells of one table, as one step: [entry, field key, typed text] each.
  storeMany(table: string, cells: [number, string, string][]): BatchAnswer {
    return JSON.parse(this.raw.storeValues(table, cells));
  }
  historyState(): HistoryState {
    return JSON.parse(this.raw.historyState());
  }
  historySteps(from: number, to: number): HistoryStep[] {
    return JSON.parse(this.raw.historySteps(from, to));
  }
  keptStep(index: number): Uint8Array {
    return this.raw.keptStep(index);
  }
  resume(name: string, original: Uint8Array, steps: Uint8Array[], lines: string[][], applied: number): { ok: true; name: string } | Refused {
    return JSON.parse(this.raw.resumeImage(name, original, steps, JSON.stringify(lines), applied));
  }
  restoreOpened(): StepAnswer {
    return JSON.parse(this.raw.restoreOpened());
  }
  memoryBytes(): number {
    return this.raw.memoryBytes();
  }
  // The reason a file is refused unread, or null when it may be read.
  tooLarge(file: File): string | null {
    return file.size > this.raw.inputLimit() ? this.raw.tooLarge(file.name) : null;
  }

  // ---- label sets and names from the image ----
  // The file names a label set is read from ("enemies.txt").
  labelFileNames(): string[] {
    return JSON.parse(this.raw.labelFileList());
  }
  // Reads the files of a label set with the desktop's checks; taken, it is in
  // use for every list, else the labels in use stay.
  useLabelSet(folder: string, files: { name: string; bytes: Uint8Array }[]): LabelSetAnswer {
    return JSON.parse(this.raw.useLabelSet(folder, files.map((f) => f.name), files.map((f) => f.bytes)));
  }
  useBuiltInLabels(): void {
    this.raw.useBuiltInLabels();
  }
  // The enemy tables' entries named by the names in the image, or by the list again.
  showImageNames(shown: boolean): { ok: true } | Refused {
    return JSON.parse(this.raw.showImageNames(shown));
  }

  // ---- compare and merge ----
  compareWith(name: string, bytes: Uint8Array): CompareAnswer {
    return JSON.parse(this.raw.compareWith(name, bytes));
  }
  compareList(): CompareAnswer {
    return JSON.parse(this.raw.compareList());
  }
  // The other side's value of one field, stored as one step.
  takeValue(table: string, index: number, key: string): StepAnswer {
    return JSON.parse(this.raw.takeValue(table, index, key));
  }
  endCompare(): void {
    this.raw.endCompare();
  }
  mergeWith(baseName: string, base: Uint8Array, theirsName: string, theirs: Uint8Array): MergeAnswer {
    return JSON.parse(this.raw.mergeWith(baseName, base, theirsName, theirs));
  }
  mergeList(): MergeAnswer {
    return JSON.parse(this.raw.mergeList());
  }
  settleMerge(kind: string, at: number, side: 'ours' | 'theirs'): MergeAnswer {
    return JSON.parse(this.raw.settleMerge(kind, at, side));
  }
  // The merged image as one step of the history; refused while a conflict is open.
  saveMerge(): StepAnswer {
    return JSON.parse(this.raw.saveMerge());
  }
  // Merged again with the image as it is now, the conflicts settled before kept settled.
  followMerge(): MergeAnswer {
    return JSON.parse(this.raw.followMerge());
  }
  endMerge(): void {
    this.raw.endMerge();
  }
}
