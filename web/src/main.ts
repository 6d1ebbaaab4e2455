// The page: open an image, edit its tables in a grid, download the image or a
// patch. The image stays in this page; nothing is sent anywhere.
import { Core, type TableInfo } from './core';
import { Grid } from './grid';
import { LabelSetControl } from './labels';
import { ImageNamesBox } from './names';
import { keepOfflineCopy } from './offline';
import { HistoryView } from './history';
import { type DiskFile, Keeper } from './keep';
import { canPick, pickFile, writeInPlace } from './save';
import { ComparePanel } from './compare';

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

const openInput = $<HTMLInputElement>('open');
const alertBox = $<HTMLDivElement>('alert');
const statusBox = $<HTMLDivElement>('status');
const headerOffer = $<HTMLDivElement>('header-offer');
const editor = $<HTMLElement>('editor');
const tableSelect = $<HTMLSelectElement>('table');
const filterInput = $<HTMLInputElement>('filter');
const changesList = $<HTMLOListElement>('changes');
const undoButton = $<HTMLButtonElement>('undo');
const redoButton = $<HTMLButtonElement>('redo');
const saveName = $<HTMLInputElement>('save-name');
const patchFormat = $<HTMLSelectElement>('patch-format');
const applyInput = $<HTMLInputElement>('apply-patch');
const infoButton = $<HTMLButtonElement>('info-button');
const infoPanel = $<HTMLElement>('info');

let core: Core;
let tables: TableInfo[] = [];
let grid: Grid;
let imageName = '';
let heldName = '';  // a headered file waiting for the user's answer
let labelSet: LabelSetControl;
let imageNames: ImageNamesBox;
let keeper: Keeper;
let historyView: HistoryView;
let disk: DiskFile | null = null;  // the file Save writes back to, where the browser allows it
let askedForHeld = false;  // the user said the held file may replace the edited image
let compare: ComparePanel;

function tell(message: string): void {
  statusBox.textContent = message;
}

function refuse(message: string): void {
  alertBox.textContent = message;
  alertBox.hidden = false;
}

function clearAlert(): void {
  alertBox.textContent = '';
  alertBox.hidden = true;
}

function baseName(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

function download(bytes: Uint8Array, name: string): void {
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

function showTable(key: string): void {
  const table = tables.find((t) => t.key === key);
  if (!table) return;
  performance.mark('table-start');
  grid.show(table, () => performance.mark('table-complete'));
  if (filterInput.value) grid.filter(filterInput.value);
  performance.mark('table-shown');
  // the frame after the one that shows the table: for the benchmark
  requestAnimationFrame(() => setTimeout(() => performance.mark('table-painted')));
}

function showChanges(): void {
  historyView.sync();
  // the newest change in sight, at the next frame: reading the list's height
  // now would lay the whole page out before the stored value shows
  requestAnimationFrame(() => (changesList.scrollTop = changesList.scrollHeight));
}

function imageChanged(): void {
  grid.refresh();
  showChanges();
  if (!infoPanel.hidden) showInfo();
  compare.follow();
}

function accepted(name: string, kept?: { disk: DiskFile | null } | 'resumed'): void {
  imageName = name;
  saveName.value = name;
  clearAlert();
  headerOffer.hidden = true;
  editor.hidden = false;
  document.title = `Veldra Forge — ${name}`;
  $('image-name').textContent = name;
  infoPanel.hidden = true;
  infoButton.setAttribute('aria-expanded', 'false');
  showTable(tableSelect.value);
  historyView.reset();
  tell(`${name} is open.`);
  imageNames.imageOpened();
  compare.imageOpened();
  // kept once the table is in: the image as opened, and where its steps go
  if (kept !== 'resumed') {
    disk = kept?.disk ?? null;
    void keeper.opened(name, core.image(), disk).then(showKept);
  }
}

// The lists changed (another label set): the tables' value lists and the
// shown table's names and labels are read again.
function labelsChanged(): void {
  tables = core.tables();
  grid.addLists(tables);
  if (!editor.hidden) showTable(tableSelect.value);
}

// The entry names changed (the names from the image shown or hidden).
function namesChanged(): void {
  grid.refresh();
  if (filterInput.value) grid.filter(filterInput.value);
}

async function openFile(file: File, fromDisk: DiskFile | null = null): Promise<void> {
  if (!mayReplace(file.name)) return;
  performance.mark('open-start');
  const large = core.tooLarge(file);
  if (large) {
    refuse(`This is not a Veldra Saga ROM. (${large})` + (imageName ? ` (still editing ${imageName})` : ''));
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const answer = core.open(file.name, bytes);
  if (answer.status === 'ok') {
    accepted(answer.name, { disk: fromDisk });
    return;
  }
  if (answer.status === 'header') {
    heldName = file.name;
    askedForHeld = keeper.unsaved;
    clearAlert();
    $('header-message').textContent = answer.message;
    headerOffer.hidden = false;
    $<HTMLButtonElement>('drop-header').focus();
    return;
  }
  // the image open before, if any, stays open
  refuse(answer.message + (imageName ? ` (still editing ${imageName})` : ''));
}

function showInfo(): void {
  const info = core.info();
  const list = $<HTMLDListElement>('facts');
  list.replaceChildren(
    ...info.lines.flatMap((line) => {
      const term = document.createElement('dt');
      term.textContent = line.label;
      const text = document.createElement('dd');
      text.textContent = line.text;
      return [term, text];
    }),
  );
  $<HTMLButtonElement>('fix-checksum').disabled = info.checksumOk;
  infoPanel.hidden = false;
  infoButton.setAttribute('aria-expanded', 'true');
}

function wire(): void {
  openInput.addEventListener('change', () => {
    const file = openInput.files?.[0];
    if (file) void openFile(file);
    openInput.value = '';
  });
  // a file dropped anywhere on the page opens as if chosen
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    const file = e.dataTransfer?.files?.[0];
    if (file) void openFile(file);
  });
  $('drop-header').addEventListener('click', () => {
    if (!askedForHeld && !mayReplace(heldName)) return;
    const answer = core.dropHeader(heldName);
    // the image without its header is never written back to the headered file
    if (answer.ok) accepted(answer.name, { disk: null });
    else refuse(answer.reason);
  });
  $('keep-header').addEventListener('click', () => {
    headerOffer.hidden = true;
    tell('Nothing was opened.');
  });
  tableSelect.addEventListener('change', () => showTable(tableSelect.value));
  filterInput.addEventListener('input', () => grid.filter(filterInput.value));
  // a click on Undo leaves the cell being typed in focused, so that the
  // typing is dropped rather than stored and undone
  undoButton.addEventListener('mousedown', (e) => e.preventDefault());
  undoButton.addEventListener('click', () => {
    if (grid.dropTyping()) {
      tell('The typing was dropped; nothing was stored.');
      return;
    }
    const answer = core.undo();
    if (!answer.ok) refuse(answer.reason);
    else {
      clearAlert();
      void keeper.cursorMoved(core);
    }
    imageChanged();
  });
  redoButton.addEventListener('click', () => {
    const answer = core.redo();
    if (!answer.ok) refuse(answer.reason);
    else {
      clearAlert();
      void keeper.cursorMoved(core);
    }
    imageChanged();
  });
  // "Save a copy" always downloads, as Download image does
  for (const id of ['download-image', 'save-copy'])
    $(id).addEventListener('click', () => {
      if (!mayLeaveOut('Download the image')) return;
      download(core.image(), saveName.value.trim() || imageName);
      void keeper.saved();
    });
  wireKeptWork();
  $('download-patch').addEventListener('click', () => {
    const format = patchFormat.value;
    const name = `${baseName(saveName.value.trim() || imageName)}.${format}`;
    const patch = core.patch(format, name);
    if (patch instanceof Uint8Array) {
      clearAlert();
      download(patch, name);
    } else refuse(patch.reason);
  });
  applyInput.addEventListener('change', async () => {
    const file = applyInput.files?.[0];
    applyInput.value = '';
    if (!file) return;
    const large = core.tooLarge(file);
    if (large) {
      refuse(large);
      return;
    }
    const answer = core.applyPatch(file.name, new Uint8Array(await file.arrayBuffer()));
    if (!answer.ok) {
      refuse(answer.reason);
      return;
    }
    clearAlert();
    if (answer.changed) await stepKept();
    tell(answer.changed ? `${file.name} applied.` : `${file.name} changes nothing in this image.`);
    imageChanged();
  });
  infoButton.addEventListener('click', () => {
    if (infoPanel.hidden) showInfo();
    else {
      infoPanel.hidden = true;
      infoButton.setAttribute('aria-expanded', 'false');
    }
  });
  for (const input of [$<HTMLInputElement>('label-set'), $<HTMLInputElement>('label-folder')]) {
    input.addEventListener('change', () => {
      const files = Array.from(input.files ?? []);
      input.value = '';
      void labelSet.take(files);
    });
  }
  $('built-in-labels').addEventListener('click', () => labelSet.useBuiltIn());
  $('fix-checksum').addEventListener('click', async () => {
    const answer = core.fixChecksum();
    if (!answer.ok) refuse(answer.reason);
    else if (answer.message) tell(answer.message);
    if (answer.ok && answer.changed) await stepKept();
    imageChanged();
  });
}

// ---- the kept work: questions before work is replaced, left out or left
// behind; kept work offered again; History, Restore, Save ----

// The step the core just made, kept in the browser before it shows as stored.
function stepKept(): Promise<void> {
  historyView.stepMade();
  return keeper.stepMade(core);
}

// Asks before another file replaces an image with changes not saved.
function mayReplace(next: string): boolean {
  if (!imageName || !keeper.unsaved) return true;
  const after = keeper.keeping
    ? 'The changes stay kept in this browser: Resume brings them back.'
    : 'This browser does not keep them: they will be lost.';
  return confirm(`${imageName} has changes that are not saved or downloaded. Open ${next} instead? ${after}`);
}

// Asks before the image is written while cells hold refused text.
function mayLeaveOut(what: string): boolean {
  const cells = grid.refusedCells();
  if (!cells.length) return true;
  const named = cells.map((c) => `${c.table}[${c.index}].${c.key} "${c.text}"`).join(', ');
  const question =
    cells.length === 1
      ? `${named} was refused: it is not in the image. ${what} without it?`
      : `${cells.length} cells hold refused text that is not in the image: ${named}. ${what} without them?`;
  if (confirm(question)) return true;
  tell('Nothing was written: the refused text is still in its cell.');
  return false;
}

// The kept work of other images (or of this one before a reload), offered first.
async function showKept(): Promise<void> {
  const list = $<HTMLUListElement>('kept-list');
  const works = await keeper.list();
  list.replaceChildren(
    ...works.map((work) => {
      const item = document.createElement('li');
      const what = document.createElement('span');
      const changes = `${work.applied} change${work.applied === 1 ? '' : 's'}${work.count > work.applied ? ` (${work.count - work.applied} undone)` : ''}`;
      what.textContent = `${work.name}: ${changes}, last ${new Date(work.changedAt).toLocaleString()}` +
        (work.openElsewhere ? ' (open in another tab: it opens here as a copy)' : '');
      const resume = document.createElement('button');
      resume.type = 'button';
      resume.textContent = `Resume ${work.name}`;
      resume.addEventListener('click', () => void resumeWork(work.id));
      const discard = document.createElement('button');
      discard.type = 'button';
      discard.textContent = 'Discard';
      discard.setAttribute('aria-label', `Discard ${work.name}`);
      discard.addEventListener('click', async () => {
        if (!confirm(`Discard the kept changes to ${work.name}? They cannot be brought back.`)) return;
        await keeper.discard(work.id);
        tell(`The kept changes to ${work.name} were discarded.`);
        await showKept();
      });
      // work another tab has open is that tab's to discard
      item.append(what, ' ', resume, ...(work.openElsewhere ? [] : [' ', discard]));
      return item;
    }),
  );
  $('kept').hidden = works.length === 0;
}

async function resumeWork(id: string): Promise<void> {
  performance.mark('resume-start');
  const found = await keeper.resume(id);
  if (!found) {
    refuse('That kept work is no longer in this browser.');
    await showKept();
    return;
  }
  if (!mayReplace(found.work.name)) return;
  const answer = core.resume(found.work.name, found.original, found.steps, found.lines, found.work.applied);
  if (!answer.ok) {
    refuse(`The kept work on ${found.work.name} cannot be opened: ${answer.reason}`);
    return;
  }
  await keeper.resumed(found);
  disk = found.disk;
  accepted(answer.name, 'resumed');
  if (found.copied) tell(`${answer.name} is open in another tab: this is a copy of its kept work, and the other tab's work stays as it is.`);
  await showKept();
}

function wireKeptWork(): void {
  if (canPick()) {
    const picker = $<HTMLButtonElement>('open-picker');
    picker.hidden = false;
    picker.addEventListener('click', async () => {
      try {
        const picked = await pickFile();
        if (picked) await openFile(picked.file, picked.disk);
      } catch (error) {
        refuse(`The file could not be opened: ${error instanceof Error ? error.message : String(error)}`);
      }
    });
  }
  $('save').addEventListener('click', async () => {
    if (!mayLeaveOut('Save the image')) return;
    const bytes = core.image();
    if (!disk) {
      download(bytes, saveName.value.trim() || imageName);
      await keeper.saved();
      return;
    }
    const written = await writeInPlace(disk, bytes);
    if (!written.ok) {
      refuse(written.reason);
      return;
    }
    disk = written.disk;
    clearAlert();
    await keeper.saved(disk);
    tell(`Saved ${disk.handle.name}.`);
  });
  const historyButton = $<HTMLButtonElement>('history-button');
  historyButton.addEventListener('click', () => {
    const panel = $('history-panel');
    panel.hidden = !panel.hidden;
    historyButton.setAttribute('aria-expanded', String(!panel.hidden));
  });
  $('restore').addEventListener('click', async () => {
    if (!confirm(`Bring back ${imageName} as it was opened? This is one step of the history: Undo takes it back.`)) return;
    const answer = core.restoreOpened();
    if (!answer.ok) {
      refuse(answer.reason);
      return;
    }
    if (!answer.changed) {
      tell(`${imageName} is as it was opened: nothing to restore.`);
      return;
    }
    await stepKept();
    tell(`${imageName} is as it was opened.`);
    imageChanged();
  });
  // leaving with changes not saved or downloaded asks first
  addEventListener('beforeunload', (e) => {
    if (!keeper.unsaved) return;
    e.preventDefault();
    e.returnValue = '';
  });
}

async function start(): Promise<void> {
  core = await Core.load();
  labelSet = new LabelSetControl(core, $('labels-in-use'), { changed: labelsChanged, tell, refuse, clearAlert });
  labelSet.restore();  // before any list is read
  imageNames = new ImageNamesBox(core, $<HTMLInputElement>('image-names'), { changed: namesChanged, refuse });
  tables = core.tables();
  for (const table of tables) tableSelect.add(new Option(table.caption, table.key));
  keeper = await Keeper.start(tell);
  historyView = new HistoryView(core, changesList, $<HTMLOListElement>('history'), undoButton, redoButton);
  grid = new Grid(core, $<HTMLTableElement>('grid'), $('lists'), {
    // shown as stored once the step is kept
    stored: () =>
      stepKept().then(() => {
        clearAlert();
        showChanges();
        if (!infoPanel.hidden) showInfo();  // the checksum follows every store
        compare.follow();
      }),
    tell,
    refused: refuse,
  });
  grid.addLists(tables);
  compare = new ComparePanel(core, {
    compareInput: $<HTMLInputElement>('compare-with'),
    summary: $('compare-summary'),
    differences: $<HTMLUListElement>('differences'),
    mergeBase: $<HTMLInputElement>('merge-base'),
    mergeTheirs: $<HTMLInputElement>('merge-theirs'),
    mergeSummary: $('merge-summary'),
    mergeTable: $<HTMLTableElement>('merge-table'),
    saveMerge: $<HTMLButtonElement>('save-merge'),
  }, { stepMade: stepKept, changed: imageChanged, tell, refuse, clearAlert });
  wire();
  openInput.disabled = false;
  await showKept();
  // the core's memory, for the benchmark
  Object.assign(window, { veldraMemory: () => core.memoryBytes() });
  performance.mark('page-ready');  // for the benchmark: the page's start, online or offline
  document.body.dataset.ready = 'true';
}

start().catch((error: unknown) => refuse(`The editor could not start: ${String(error)}`));
keepOfflineCopy();
