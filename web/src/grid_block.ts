// Blocks of cells as text, and the sentences the grid's batch edits are
// announced with (the desktop grid's words).

// The rows of tab-separated text as a spreadsheet copies them: a final line
// break ends the last row, CR LF counts as one.
export function tabRows(text: string): string[][] {
  let lines = text.replace(/\r\n?/g, '\n');
  if (lines.endsWith('\n')) lines = lines.slice(0, -1);
  return lines === '' ? [] : lines.split('\n').map((line) => line.split('\t'));
}

// A column of cells as a block of text, as the desktop grid copies one.
export function blockText(texts: string[]): string {
  return texts.join('\n') + '\n';
}

// "1 row", "3 rows", "1 entry", "2 entries"
export function counted(count: number, one: string, many = `${one}s`): string {
  return `${count} ${count === 1 ? one : many}`;
}

export interface BlockCell {
  index: number;  // the entry
  key: string;    // the field
  text: string;
}

export type BlockPlan =
  | { ok: true; cells: BlockCell[]; blanks: number; rows: number }
  | { ok: false; message: string };

// A place of the grid a block's value lands on: what it shows and whether it
// takes typed text.
export interface BlockTarget {
  index: number;
  key: string;
  field: string;  // its column's caption
  entry: string;  // its row's entry name
  shown: string;
  settable: boolean;
}

// Lays a pasted block over the grid from the focused cell down the rows shown:
// `at(r, c)` is the cell r rows and c columns from it, null past the end. An
// empty value leaves its field as it is; a cell shown, not settable, may only
// be given what it shows.
export function planBlock(block: string[][], rowsLeft: number, columnsLeft: number,
                          at: (row: number, column: number) => BlockTarget | null): BlockPlan {
  if (!block.length) return { ok: false, message: 'Not pasted: the clipboard holds no text.' };
  const width = Math.max(...block.map((cells) => cells.length));
  if (block.length > rowsLeft || width > columnsLeft) {
    const one = rowsLeft === 1 && columnsLeft === 1;
    return {
      ok: false,
      message: `Not pasted: the block of ${counted(block.length, 'row')} and ${counted(width, 'column')} does not fit ` +
        `from the selected cell (${counted(rowsLeft, 'row')} and ${counted(columnsLeft, 'column')} ${one ? 'is' : 'are'} shown from there).`,
    };
  }
  const cells: BlockCell[] = [];
  let blanks = 0;
  for (let r = 0; r < block.length; r++) {
    for (let c = 0; c < block[r].length; c++) {
      const text = block[r][c];
      if (text.trim() === '') {
        blanks++;
        continue;
      }
      const target = at(r, c)!;
      if (!target.settable) {
        if (text.trim() === target.shown.trim()) continue;
        return { ok: false, message: `Not pasted: ${target.field} of ${target.entry} is shown, not settable, and the block gives it "${text}".` };
      }
      cells.push({ index: target.index, key: target.key, text });
    }
  }
  return { ok: true, cells, blanks, rows: block.length };
}

// "Pasted 4 values in 2 rows; 1 empty cell left as it was"
export function pastedSentence(values: number, rows: number, blanks: number): string {
  const left = blanks ? `; ${counted(blanks, 'empty cell')} left as ${blanks === 1 ? 'it was' : 'they were'}` : '';
  return `Pasted ${counted(values, 'value')} in ${counted(rows, 'row')}${left}`;
}
